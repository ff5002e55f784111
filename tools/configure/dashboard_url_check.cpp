// Configure-time check of the dashboard URL setting, built and run by
// tools/configure/dashboard_url.cmake: exits 0 when the program's own URL
// parser takes the argument as an absolute http or https URL, 1 otherwise.
#include "ixel/url.hpp"

int main(int argc, char** argv) { return argc == 2 && ixel::parse_web_url(argv[1]) ? 0 : 1; }
