// The scene the launch runs first.
#pragma once

#include "engine/sprite.h"

engine::Scene* createFirstScene();
