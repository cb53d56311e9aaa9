// The host of the release test: the ABI host test, linked through fyl.lib
// (see tests/abi/abi_host_test.cc).
#define FYL_ABI_HOST_LINKED
#include "abi/abi_host_test.cc"
