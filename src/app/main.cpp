/*
 * Hands the whole program to StartUp::Run and returns its exit code.
 */
#include "app/StartUp.h"

int main(int argc, char** argv)
{
    return StartUp::Run(argc, argv);
}
