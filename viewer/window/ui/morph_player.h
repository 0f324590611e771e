#pragma once
// The morphing model's player: previous, rewind, stop, play, next and
// repeat over the model's frames, with the timer of the play button. The
// morphing-model options form hosts it; every step that moved calls the
// changed callback (redraw the view, update the form).
#include <QObject>
#include <QTimer>
#include <functional>

class T3DMorphModel;

// The timer interval of a frame rate: 1000 div the rate in milliseconds
// (a rate below 1 plays one frame a second).
int morph_play_interval(int frames_per_second);

class morph_player : public QObject {
public:
    morph_player(T3DMorphModel& model, std::function<void()> changed);

    // Next, Previous and Rewind end with the player stopped.
    void Next();
    void Previous();
    void Rewind();
    void Play(int frames_per_second);
    void Stop();
    // One tick of the timer: a frame on (wrapping with repeat); at the end
    // without repeat the player stops.
    void Tick();

    bool playing() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }
    bool repeat = false;
    // Called when a tick found no frame to move to and stopped the timer.
    std::function<void()> stopped;

private:
    T3DMorphModel& model_;
    std::function<void()> changed_;
    QTimer timer_;
};
