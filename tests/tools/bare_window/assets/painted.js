// Reports the wall-clock time of the first frame that shows the page's content.
requestAnimationFrame((t) => window.webkit.messageHandlers.painted.postMessage(performance.timeOrigin + t));
