/*
 * Hands the arguments to runApplication and returns its exit code.
 */
#include "ui/Application.h"

int main(int argc, char** argv)
{
    return quorvel::runApplication(argc, argv);
}
