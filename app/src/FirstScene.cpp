// The launch's first scene: the main menu.
#include "app/FirstScene.h"

#include "scenes/MainMenu.h"

engine::Scene* createFirstScene() { return MainMenu::createScene(); }
