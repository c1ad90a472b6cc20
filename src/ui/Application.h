#pragma once

namespace quorvel {

// Builds the program's objects, shows the main window and runs the event loop.
int runApplication(int argc, char** argv);

} // namespace quorvel
