/* The code of a DLL whose export table is wrong in every way the export check
 * must catch (see CMakeLists.txt): it is linked by lld-link-14 alone, so slot 0
 * stays empty, and its exports add one by ordinal only, a variable and a
 * forwarder to the one function exported as it should be. */

int fyl_named(void) {
  return 1;
}

int fyl_by_ordinal(void) {
  return 2;
}

int fyl_variable = 3;
