// The game's sounds, synthesised in code (oscillators, filtered noise,
// envelopes): the field's galloping, the crowd, the start's fanfare, the
// gates springing open, the countdown's ding, the whip, five replay music
// loops, the buttons' and coins' sounds and the horse's snort and whinny.
// Each is mono 16-bit PCM in a WAV file, the form the audio clips keep;
// the loops are rendered round their own ends so that they repeat
// without a click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameSound
{
    std::string name;
    bool loops;
    // The samples, -1 to 1, at kGameSoundRate.
    std::vector<float> (*make)();
};

constexpr int kGameSoundRate = 22050;

// Every sound the game loads by name.
const std::vector<GameSound>& GameSounds();
const GameSound* FindGameSound(const std::string& name);

// The sound's WAV file.
std::vector<unsigned char> GameSoundFile(const GameSound& sound);
