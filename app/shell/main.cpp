/*
 * Returns RunDravik's result as the process exit status.
 */
#include "app/shell/DravikApp.h"

int main(int argc, char** argv) {
    return RunDravik(argc, argv);
}
