#include "TestEnvironment.h"

#include "picture/PictureFileIO.h"

void PrepareTestProgram()
{
    PrepareTestEnvironment();
    SetUpPictureReaders();
}
