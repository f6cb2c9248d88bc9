// A build without windows runs unattended commands only.
#include <iostream>

#include "app/Interactive.h"

namespace ledrovo {

int RunInteractive(int, char**, const StartServices&) {
    std::cerr << "This build of Ledrovo has no windows; it runs scheduled commands only, for example: "
                 "ledrovo AUTO NSE EODONLY\n";
    return 2;
}

}  // namespace ledrovo
