import { render } from "preact";

render(<p class="boot">Bramloft</p>, document.getElementById("root")!);
