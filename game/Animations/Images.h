/*
 * Names the animation index entries as string constants. Each animation passes one to its base
 * constructor to pick its frames, for example KnockoutAnimation with KNOCKOUT and PetAnimation
 * with STROKE_HAPPY_LONG.
 */
#pragma once

namespace Veltrix::Mimblet {

// The animation index entries the game plays.
struct Images {
    static constexpr const char* BLINK = "blink";
    static constexpr const char* CAKE = "cake";
    static constexpr const char* CHILI = "chilli";
    static constexpr const char* FART = "fart";
    static constexpr const char* FRENCH_SANDWICH = "frenchSandwich";
    static constexpr const char* HUNGRY = "hungry";
    static constexpr const char* ICE_CREAM = "iceCream";
    static constexpr const char* BUBBLES = "soapBalloons";
    static constexpr const char* POKE_FOOT_LEFT = "pokeFootLeft";
    static constexpr const char* POKE_FOOT_RIGHT = "pokeFootRight";
    static constexpr const char* POKE_HEAD = "pokeHead";
    static constexpr const char* KNOCKOUT = "pokeKnockout";
    static constexpr const char* POKE_TAIL = "pokeTail";
    static constexpr const char* SCRATCH = "skretchScreen";
    static constexpr const char* POKE_STOMACH = "stomach";
    static constexpr const char* STROKE_HAPPY_LONG = "strokeHappyLong";
    static constexpr const char* WATERMELON = "watermelon";
    static constexpr const char* YAWN = "yawn";
    static constexpr const char* LISTEN = "listen";
    // TALK and TALK_2_DC name the same entry. MimSpeechAnimation uses TALK for its mouth frames.
    static constexpr const char* TALK = "talk02_DC";
    // These four strings repeat, in the same order, the literals in
    // MimTalkAnimation::talkAnimations, whose indexes 0..3 choose among them. Renaming one here
    // means renaming it there too.
    static constexpr const char* TALK_2_DC = "talk02_DC";
    static constexpr const char* TALK_2_IC = "talk02_IC";
    static constexpr const char* TALK_4_DC = "talk04_DC";
    static constexpr const char* TALK_4_IC = "talk04_IC";
};

} // namespace Veltrix::Mimblet
