#include "TestEnvironment.h"

// The libraries below the picture library read no picture file.
void PrepareTestProgram()
{
    PrepareTestEnvironment();
}
