/*
 * Turns three constant texts into caption lists, splitting them anew on each call, so a caption's
 * place in its text is its index in the list.
 */
#include "database/DefaultItems.h"

namespace DefaultItems {

// clang-format off
const char* const StayText = "Adequate sleep,Exercise,Relaxation / Meditation,Healthy Meals,Plenty of Water,Minimal Caffeine,Minimal Alcohol,Medicine Taken,Professional Support,Social Support,Alternative Therapies,Routine Day,Managing Conflict,Enjoyable Activities,Activities With Others,Time Outside,Positive Thinking,Looking Outwards";
const char* const SymptomText = "Irritability,Anger,Sadness,Anxiety,Feeling Guilty,Feeling Hopelessness,Feeling Worthless,Negative Self Talk,Insufficient Sleep,Excessive Sleep,Loss of Energy,Loss of Interest,Suicidal Thoughts,Poor Concentration,Relating Poorly,Change of Appetite,Loss of Libido,Behind with Housework";
// Order matters here: ShownTriggers counts places in this text, so of the 26 captions "Lack of
// Routine" (place 18) and the seven after it are hidden; one inserted earlier would push "Change
// in General" among them.
const char* const TriggerText = "Stress at Work or School,Stress at Home,Lack of Sleep,Lack of Exercise,Too Much to Do,Negative Self Talk,Relationship Problems,Arguing,Caffeine Consumption,Alcohol Consumption,Poor Diet,Recreational Drugs,Medicine Not Taken,Ill-health or Pain,Difficult Life Changes,Workplace Changes,Change in Treatment,Change in General,Lack of Routine,Emergency Situation,Caring for Another,Financial Problems,Social Event,Vacation / Travel,Hormonal Changes,Unhelpful Media";
// clang-format on

QStringList StayCaptions()
{
    // Nothing is trimmed, so a space after a comma would start the next caption.
    return QString::fromLatin1(StayText).split(QLatin1Char(','));
}

QStringList SymptomCaptions()
{
    return QString::fromLatin1(SymptomText).split(QLatin1Char(','));
}

QStringList TriggerCaptions()
{
    // Empty parts are kept: a trailing comma would add an empty 27th caption.
    return QString::fromLatin1(TriggerText).split(QLatin1Char(','));
}

} // namespace DefaultItems
