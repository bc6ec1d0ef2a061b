#include "shell/module_main.h"

int main() { module_main(); }
