// Linked into every test program of the sanitizer build (QUORVEL_SANITIZE):
// the options the runtimes start with, so that a test run by hand behaves as
// in scripts/test. Any report ends the program with a failure.

extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1:"
           "detect_stack_use_after_return=1:abort_on_error=0:exitcode=23";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:exitcode=23";
}
}
