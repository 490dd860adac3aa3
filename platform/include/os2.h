// Everything a PM program includes.
#pragma once

#include "os2def.h"
#include "bsedos.h"
#include "pmwin.h"
#include "pmgpi.h"
#include "pmshl.h"
#include "pmwp.h"
#include "pmhelp.h"
