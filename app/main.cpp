/*
 * Starts the program by handing the command line to vlProgram::run and returning its exit code.
 */
#include "ui/vlProgram.h"

int main(int argc, char *argv[])
{
    return vlProgram::run(argc, argv);
}
