// FileIo.cpp - placeholder.
#include "FileIo.h"
