#pragma once

// How strong a run's passwords are, worked out from the draw itself rather
// than guessed from the text.

#include "engine/PassSettings.h"
#include "engine/generator.h"

#include <optional>

// The Shannon entropy, in bits, of one password of a run with these
// settings under the rule: of the distribution the run draws a password
// from. Each pass picks one of the four classes, then one of its
// characters, each uniformly, and keeps the character when the class is
// chosen and the character not excluded, so a usable character's
// probability is proportional to one over its class's full size; the
// length is uniform over the drawn lengths; under a rule each length's
// distribution is the draw's, conditioned on holding the rule. None where
// the run could not start (no usable character) or the rule cannot hold.
std::optional<double> PasswordEntropyBits(const TPassSettings &settings, const TClassRule &rule);
