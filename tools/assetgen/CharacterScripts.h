#pragma once

#include "tools/assetgen/AnimationScript.h"

// The character's animations, one function per index entry. Frame numbers are those the
// game binds sounds to and jumps between, so each reaction happens where its sound starts.
namespace AssetGen::CharacterScripts {

AnimationScript PokeHead();
AnimationScript Knockout();
AnimationScript Stomach();
AnimationScript PokeFoot(bool left);
AnimationScript PokeTail();
AnimationScript StrokeHappy();
AnimationScript Scratch();
AnimationScript Fart();
AnimationScript Chilli();
AnimationScript FrenchSandwich();
AnimationScript SoapBubbles();
AnimationScript Cake();
AnimationScript IceCream();
AnimationScript Watermelon();
AnimationScript Blink();
AnimationScript Yawn();
AnimationScript Hungry();
AnimationScript Listen();
// Mouth sets: 16 frames whose opening grows with the index; `round` gives the second
// main set, `corner` the mouth pulled to one side.
AnimationScript Talk(bool round, bool corner);

} // namespace AssetGen::CharacterScripts
