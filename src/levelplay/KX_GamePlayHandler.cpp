#include "levelplay/KX_GamePlayHandler.h"

KX_GamePlayHandler* KX_GamePlayHandler::Instance() {
    if (!_instance.get()) _instance = engine::Ref<KX_GamePlayHandler>(engine::findObjectOfType<KX_GamePlayHandler>());
    return _instance.get().get();
}

void KX_GamePlayHandler::describe(engine::Fields& f) {
    f("dayOrNight", dayOrNight);
    f("mode", mode);
    f("gameStarted", gameStarted);
}
