#include "quilletsearch.h"
