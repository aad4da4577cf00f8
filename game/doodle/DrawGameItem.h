#pragma once
// The item side of the draw-and-guess game: the canvas (and any other piece the game begins,
// updates and ends) derives from DrawAI::GameItem.
#include "game/minigame/BaseGame.h"

namespace DrawAI {

class Game;

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace DrawAI
