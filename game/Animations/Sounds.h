/*
 * Names, as string constants, the sound files the animations pass to LoadFrames or SetSound
 * together with the frame each sound starts on.
 */
#pragma once

namespace Veltrix::Mimblet {

// The sound files of the game's animations (in the sounds folder).
struct Sounds {
    static constexpr const char* CAKE = "Cake_F-06.wav";
    static constexpr const char* CHILI = "Chili_F-05.wav";
    static constexpr const char* FRENCH_SANDWICH = "FrenchSandwich_F-05.wav";
    static constexpr const char* HUNGRY = "Hungry_F-00.wav";
    static constexpr const char* ICE_CREAM = "iceCream_F-01.wav";
    static constexpr const char* BUBBLES = "soapBallons_F-04.wav";
    static constexpr const char* POKE_FOOT_LEFT = "pokeFootLeft_F-00.wav";
    static constexpr const char* POKE_FOOT_RIGHT = "pokeFootRight_F-00.wav";
    static constexpr const char* POKE_HEAD = "pokeHead_F-07.wav";
    static constexpr const char* POKE_KNOCKOUT = "pokeKnockout_F-05.wav";
    static constexpr const char* POKE_STOMACH = "pokeStomach_F-00.wav";
    // PokeTailAnimation alternates POKE_TAIL and POKE_TAIL_2 from one poke to the next, using its
    // shared index.
    static constexpr const char* POKE_TAIL = "pokeTail_F-04.wav";
    static constexpr const char* POKE_TAIL_2 = "pokeTail2_F-04.wav";
    // PetAnimation loads this sound at the start of its intro, its loop and its outro.
    static constexpr const char* STROKE_HAPPY_LONG = "strokeHappyLong_F-00.wav";
    static constexpr const char* WATERMELON = "watermelon_F-02.wav";
    static constexpr const char* YAWN = "yawn_F-01.wav";
    static constexpr const char* DUMPSTER_1 = "Dumpster01.wav";
    static constexpr const char* DUMPSTER_2 = "Dumpster02.wav";
    // ScratchAnimation starts these three at frames 3, 7 and REPEAT_FRAME.
    static constexpr const char* SCRATCH_INTRO = "skretchScreenIntro_F-03.wav";
    static constexpr const char* SCRATCH_INTRO_2 = "skretchScreenIntroTwo_F-07.wav";
    static constexpr const char* SCRATCH_LOOP = "skretchScreenLoop2_F-14.wav";
    // RandomSlapSound picks uniformly from these five. A new slap must also be added to its array
    // to be picked.
    static constexpr const char* POKE_SLAP_ONLY_1 = "pokeSlapOnly01_F-00.wav";
    static constexpr const char* POKE_SLAP_ONLY_2 = "pokeSlapOnly02_F-00.wav";
    static constexpr const char* POKE_SLAP_ONLY_3 = "pokeSlapOnly03_F-00.wav";
    static constexpr const char* POKE_SLAP_ONLY_4 = "pokeSlapOnly04_F-00.wav";
    static constexpr const char* POKE_SLAP_ONLY_5 = "pokeSlapOnly05_F-00.wav";
    static constexpr const char* FART_1 = "Fart1_F-05.wav";
    static constexpr const char* FART_2 = "Fart2_F-05.wav";
    static constexpr const char* FART_3 = "Fart3_F-05.wav";
};

} // namespace Veltrix::Mimblet
