// The test programs' precompiled header: the libraries' one plus the test framework.
#pragma once

#include "MimbletPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
