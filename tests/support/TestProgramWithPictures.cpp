/*
 * Sets up the private environment first, then the picture readers.
 */
#include "TestEnvironment.h"

#include "picture_files/PictureFileIO.h"

void PrepareTestProgram()
{
    PrepareTestEnvironment();
    SetUpPictureReaders();
}
