#pragma once

namespace Core {

// The process entry behind main: process-wide settings that must precede the
// application object, then the application object itself. The first start
// per user runs the program; a later one hands the first its user name and
// ends with 0. Command-line arguments beyond the program path are dropped.
class Launcher
{
public:
    // Keeps the arguments main received; they must outlive the launcher.
    Launcher(int argc, char **argv);
    virtual ~Launcher();

    // Qt attributes, the main thread's name and the log handler, then Main().
    int Run();
    // Builds the application object and, in the first instance, runs it.
    // Returns the process exit code.
    int Main();

private:
    void AddPluginPath();

    int argc_;
    char **argv_;
    // What the application object sees: the program path alone.
    int app_argc_ = 0;
    char *app_argv_[2] = { nullptr, nullptr };
};

} // namespace Core
