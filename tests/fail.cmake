# A test that cannot run, because what it needs is missing: fails, saying
# PROBLEM.
#
#   cmake -DPROBLEM=TEXT -P fail.cmake
message(FATAL_ERROR "${PROBLEM}")
