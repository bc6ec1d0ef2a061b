/*
 * Prints one greeting line and exits with status zero.
 */
#include <stdio.h>

int main(void) {
  puts("hello from the installed example");
  return 0;
}
