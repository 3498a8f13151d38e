#include "splashpicture.h"
