#pragma once

#include "runner/init.h"

#include <vector>

// The program's start-up steps, in order: the one place that lists them. The executor runs them
// one after another; their results form the dependency list.
std::vector<InitializationExecutor::Step> initializationSteps();
