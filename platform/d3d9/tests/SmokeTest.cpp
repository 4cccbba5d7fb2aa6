/*
 * Checks that a Direct3D object can be created and released.
 */
#include "platform/d3d9/Direct3D.h"
#include <gtest/gtest.h>
TEST(Smoke, Creates) { auto* D = d3d9::CreateDirect3D({}); ASSERT_NE(D, nullptr); D->Release(); }
