#pragma once

namespace tesorivo {

// SDL wakes its own wait for events by sending an event to the window over a second X connection,
// which the server may handle after the window is gone (closed, the run over). Xlib's default answer
// to that error is to print it and end the program with 1, so a closed window would end the run with
// 1 now and then instead of 4. This lets that error alone pass and hands every other to the handler
// before it; it must come before SDL opens the display, whose own handler then hands errors on here.
// Without libX11, nothing.
void ignoreEventsSentToGoneWindows();

}  // namespace tesorivo
