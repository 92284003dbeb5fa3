// On Windows a failed allocation returns null and the program carries on;
// under AddressSanitizer the tests get the same instead of a report and a stop.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif
