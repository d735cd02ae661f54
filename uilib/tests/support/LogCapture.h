#pragma once

// The one log capture of the project's tests.
#include "testing/LogCapture.h"
