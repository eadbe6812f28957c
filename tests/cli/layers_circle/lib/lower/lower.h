// The lower folder reaching back up: the circle the check must find.
#pragma once

#include "upper/upper.h"
