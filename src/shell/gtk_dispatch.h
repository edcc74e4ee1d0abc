// The one road from other threads to the GTK thread.
#pragma once

#include <functional>

// Runs fn on the GTK thread: at once when called there inside the event loop, otherwise from
// the loop soon after, in the order of the calls. Callable from any thread.
void dispatch(std::function<void()> fn);
