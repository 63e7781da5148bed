// Valtorin: the server browser's window.
#include "ui/Application.h"

int main(int argc, char** argv)
{
    return RunValtorin(argc, argv);
}
