// The pictures the program embeds (assets/picture_list.h), each drawn from code by DrawName().
#pragma once

#include "tools/picturegen/image.h"

#define PICTURE(name) Image Draw##name();
#include "assets/picture_list.h"
#undef PICTURE
