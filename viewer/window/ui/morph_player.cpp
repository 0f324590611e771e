// The morphing model's player.
#include "viewer/window/ui/morph_player.h"

#include "viewer/scene/morph_models.h"

// Steps a morphing model by hand or by timer and reports moves through the changed callback.
// Manual steps stop the timer first; Tick lets it run until NextFrame finds no frame, then stops
// it and calls stopped.
int morph_play_interval(int frames_per_second) { return 1000 / (frames_per_second < 1 ? 1 : frames_per_second); }

morph_player::morph_player(T3DMorphModel& model, std::function<void()> changed)
    : model_(model), changed_(std::move(changed))
{
    // The timer is the player's child, so that the form hosting the
    // player can be searched for it.
    timer_.setParent(this);
    timer_.setObjectName("PlayTimer");
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void morph_player::Next()
{
    Stop();
    if (model_.NextFrame(repeat) && changed_) changed_();
}

void morph_player::Previous()
{
    Stop();
    if (model_.PrevFrame() && changed_) changed_();
}

void morph_player::Rewind()
{
    Stop();
    model_.Rewind();
    model_.BuildColorTable();
    model_.ApplyColors();
    // Runs even if the model already stood at its start.
    if (changed_) changed_();
}

void morph_player::Play(int frames_per_second)
{
    // A rate of 24 gives 1000 / 24 = 41 ms; starting again while playing restarts the timer.
    timer_.setInterval(morph_play_interval(frames_per_second));
    timer_.start();
}

void morph_player::Stop() { timer_.stop(); }

void morph_player::Tick()
{
    if (model_.NextFrame(repeat)) {
        if (changed_) changed_();
    } else {
        Stop();
        if (stopped) stopped();
    }
}
