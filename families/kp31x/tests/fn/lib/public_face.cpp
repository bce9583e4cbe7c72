// Every header of the library's public face, built into the probe, which
// sees nothing else of the library: a public header that reaches for a
// private one fails here.
#include <kp31x/band_bus.h>
#include <kp31x/callsim.h>
#include <kp31x/core.h>
#include <kp31x/entry.h>
#include <kp31x/flash.h>
#include <kp31x/main.h>
#include <kp31x/memory.h>
#include <kp31x/pci_status.h>
#include <kp31x/ppm.h>
#include <kp31x/product.h>
#include <kp31x/profile.h>
#include <kp31x/rf.h>
#include <kp31x/scm.h>
#include <kp31x/tests.h>
#include <kp31x/tune.h>
#include <kp31x/user.h>
