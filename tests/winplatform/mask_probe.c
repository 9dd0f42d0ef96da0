/* Writes the line of its own status that lists the blocked signals into
   mask.txt in its working folder (through a temporary name, so a reader sees
   the whole line or nothing). */
#include <stdio.h>
#include <string.h>

int main(void) {
  char line[256];
  FILE* in = fopen("/proc/self/status", "r");
  FILE* out = fopen("mask.part", "w");
  if (!in || !out) return 1;
  while (fgets(line, sizeof line, in))
    if (strncmp(line, "SigBlk:", 7) == 0) fputs(line, out);
  fclose(in);
  fclose(out);
  return rename("mask.part", "mask.txt") == 0 ? 0 : 1;
}
