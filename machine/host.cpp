/*
 * The active host pointer is null until the harness sets one.
 */
#include "machine/host.h"

Host* ActiveHost = nullptr;
