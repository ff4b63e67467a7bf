// The program's entry: options, then the headless console, the demo or the window.
#pragma once

namespace app {

int Main(int argc, const char* const* argv);

}  // namespace app
