/*
 * Hands the command line to the launcher and exits with Run's result.
 */
#include "launcher.h"

int main(int argc, char *argv[])
{
    Core::Launcher launcher(argc, argv);
    return launcher.Run();
}
