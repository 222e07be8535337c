// How often each letter above ASCII occurs in the words of each language.
// Written by diagnosis/make_letter_data.py; do not edit by hand.

#include "diagnosis/LetterData.h"

namespace inspect {
namespace {

constexpr LetterShare kEnglish[] = {
    {0x00E9, 0.540146f},  // latin small letter e with acute
    {0x00E8, 0.105839f},  // latin small letter e with grave
    {0x00F6, 0.062044f},  // latin small letter o with diaeresis
    {0x00FC, 0.051095f},  // latin small letter u with diaeresis
    {0x00E1, 0.043796f},  // latin small letter a with acute
    {0x00F3, 0.036496f},  // latin small letter o with acute
    {0x00F1, 0.029197f},  // latin small letter n with tilde
    {0x00E4, 0.025547f},  // latin small letter a with diaeresis
    {0x00E2, 0.021898f},  // latin small letter a with circumflex
    {0x00EA, 0.021898f},  // latin small letter e with circumflex
    {0x00E7, 0.018248f},  // latin small letter c with cedilla
    {0x00E5, 0.018248f},  // latin small letter a with ring above
    {0x00FB, 0.010949f},  // latin small letter u with circumflex
    {0x00F4, 0.007299f},  // latin small letter o with circumflex
    {0x00ED, 0.007299f},  // latin small letter i with acute
};

constexpr LetterShare kGerman[] = {
    {0x00E4, 0.401637f},  // latin small letter a with diaeresis
    {0x00FC, 0.374965f},  // latin small letter u with diaeresis
    {0x00F6, 0.141667f},  // latin small letter o with diaeresis
    {0x00DF, 0.081066f},  // latin small letter sharp s
    {0x00E9, 0.000664f},  // latin small letter e with acute
};

constexpr LetterShare kFrench[] = {
    {0x00E9, 0.727201f},  // latin small letter e with acute
    {0x00E2, 0.128636f},  // latin small letter a with circumflex
    {0x00E8, 0.074906f},  // latin small letter e with grave
    {0x00EE, 0.019250f},  // latin small letter i with circumflex
    {0x00E7, 0.017196f},  // latin small letter c with cedilla
    {0x00EA, 0.013879f},  // latin small letter e with circumflex
    {0x00FB, 0.007714f},  // latin small letter u with circumflex
    {0x00EF, 0.005847f},  // latin small letter i with diaeresis
    {0x00F4, 0.005372f},  // latin small letter o with circumflex
};

constexpr LetterShare kSpanish[] = {
    {0x00F3, 0.322230f},  // latin small letter o with acute
    {0x00ED, 0.260298f},  // latin small letter i with acute
    {0x00E1, 0.161287f},  // latin small letter a with acute
    {0x00F1, 0.116209f},  // latin small letter n with tilde
    {0x00E9, 0.099926f},  // latin small letter e with acute
    {0x00FA, 0.031138f},  // latin small letter u with acute
    {0x00FC, 0.008913f},  // latin small letter u with diaeresis
};

constexpr LetterShare kPortuguese[] = {
    {0x00E1, 0.509649f},  // latin small letter a with acute
    {0x00ED, 0.177042f},  // latin small letter i with acute
    {0x00E7, 0.123134f},  // latin small letter c with cedilla
    {0x00E3, 0.083774f},  // latin small letter a with tilde
    {0x00F3, 0.029399f},  // latin small letter o with acute
    {0x00EA, 0.024435f},  // latin small letter e with circumflex
    {0x00F5, 0.022429f},  // latin small letter o with tilde
    {0x00E9, 0.018542f},  // latin small letter e with acute
    {0x00E2, 0.005441f},  // latin small letter a with circumflex
    {0x00FA, 0.005293f},  // latin small letter u with acute
    {0x00F4, 0.000863f},  // latin small letter o with circumflex
};

constexpr LetterShare kDanish[] = {
    {0x00E6, 0.446750f},  // latin small letter ae
    {0x00F8, 0.387237f},  // latin small letter o with stroke
    {0x00E5, 0.156158f},  // latin small letter a with ring above
    {0x00E9, 0.009855f},  // latin small letter e with acute
};

constexpr LetterShare kPolish[] = {
    {0x0142, 0.308513f},  // latin small letter l with stroke
    {0x0105, 0.198263f},  // latin small letter a with ogonek
    {0x015B, 0.173194f},  // latin small letter s with acute
    {0x0119, 0.095733f},  // latin small letter e with ogonek
    {0x017C, 0.087705f},  // latin small letter z with dot above
    {0x00F3, 0.059449f},  // latin small letter o with acute
    {0x0144, 0.049448f},  // latin small letter n with acute
    {0x0107, 0.017210f},  // latin small letter c with acute
    {0x017A, 0.010486f},  // latin small letter z with acute
};

constexpr LetterShare kCzech[] = {
    {0x00E1, 0.258943f},  // latin small letter a with acute
    {0x00ED, 0.196700f},  // latin small letter i with acute
    {0x00FD, 0.145881f},  // latin small letter y with acute
    {0x0161, 0.100268f},  // latin small letter s with caron
    {0x010D, 0.080861f},  // latin small letter c with caron
    {0x0159, 0.066060f},  // latin small letter r with caron
    {0x011B, 0.064503f},  // latin small letter e with caron
    {0x017E, 0.029894f},  // latin small letter z with caron
    {0x016F, 0.012717f},  // latin small letter u with ring above
    {0x0148, 0.011699f},  // latin small letter n with caron
    {0x00E9, 0.011591f},  // latin small letter e with acute
    {0x0165, 0.005023f},  // latin small letter t with caron
    {0x00FA, 0.004319f},  // latin small letter u with acute
    {0x00F3, 0.003933f},  // latin small letter o with acute
    {0x010F, 0.002229f},  // latin small letter d with caron
    {0x00F6, 0.002012f},  // latin small letter o with diaeresis
    {0x00FC, 0.001209f},  // latin small letter u with diaeresis
    {0x0151, 0.000920f},  // latin small letter o with double acute
    {0x00E4, 0.000659f},  // latin small letter a with diaeresis
    {0x0171, 0.000578f},  // latin small letter u with double acute
};

constexpr LetterShare kHungarian[] = {
    {0x00E1, 0.308125f},  // latin small letter a with acute
    {0x00E9, 0.213889f},  // latin small letter e with acute
    {0x00F3, 0.132596f},  // latin small letter o with acute
    {0x00F6, 0.112464f},  // latin small letter o with diaeresis
    {0x0151, 0.079050f},  // latin small letter o with double acute
    {0x00ED, 0.053513f},  // latin small letter i with acute
    {0x00FC, 0.046642f},  // latin small letter u with diaeresis
    {0x00FA, 0.030679f},  // latin small letter u with acute
    {0x0171, 0.023042f},  // latin small letter u with double acute
};

constexpr LetterShare kTurkish[] = {
    {0x0131, 0.448827f},  // latin small letter dotless i
    {0x011F, 0.242602f},  // latin small letter g with breve
    {0x015F, 0.128326f},  // latin small letter s with cedilla
    {0x00FC, 0.093753f},  // latin small letter u with diaeresis
    {0x00E7, 0.051331f},  // latin small letter c with cedilla
    {0x00F6, 0.035160f},  // latin small letter o with diaeresis
};

constexpr LetterShare kRussian[] = {
    {0x0438, 0.083504f},  // cyrillic small letter i
    {0x0430, 0.080501f},  // cyrillic small letter a
    {0x043E, 0.080096f},  // cyrillic small letter o
    {0x0435, 0.066599f},  // cyrillic small letter ie
    {0x043D, 0.060444f},  // cyrillic small letter en
    {0x0442, 0.059259f},  // cyrillic small letter te
    {0x0440, 0.058667f},  // cyrillic small letter er
    {0x0432, 0.055275f},  // cyrillic small letter ve
    {0x0441, 0.053106f},  // cyrillic small letter es
    {0x0439, 0.043656f},  // cyrillic small letter short i
    {0x043B, 0.033892f},  // cyrillic small letter el
    {0x043F, 0.032266f},  // cyrillic small letter pe
    {0x043A, 0.031158f},  // cyrillic small letter ka
    {0x044B, 0.028563f},  // cyrillic small letter yeru
    {0x044C, 0.024537f},  // cyrillic small letter soft sign
    {0x043C, 0.021831f},  // cyrillic small letter em
    {0x044F, 0.021725f},  // cyrillic small letter ya
    {0x0434, 0.021219f},  // cyrillic small letter de
    {0x0443, 0.021062f},  // cyrillic small letter u
    {0x0448, 0.018748f},  // cyrillic small letter sha
    {0x0437, 0.018330f},  // cyrillic small letter ze
    {0x0431, 0.014481f},  // cyrillic small letter be
    {0x0433, 0.012585f},  // cyrillic small letter ghe
    {0x0447, 0.012402f},  // cyrillic small letter che
    {0x0449, 0.008850f},  // cyrillic small letter shcha
    {0x044E, 0.007587f},  // cyrillic small letter yu
    {0x0436, 0.006986f},  // cyrillic small letter zhe
    {0x0446, 0.006201f},  // cyrillic small letter tse
    {0x0445, 0.005414f},  // cyrillic small letter ha
    {0x0451, 0.004895f},  // cyrillic small letter io
    {0x0444, 0.004192f},  // cyrillic small letter ef
    {0x044D, 0.001424f},  // cyrillic small letter e
    {0x044A, 0.000545f},  // cyrillic small letter hard sign
};

constexpr LetterShare kUkrainian[] = {
    {0x043E, 0.091773f},  // cyrillic small letter o
    {0x0430, 0.081966f},  // cyrillic small letter a
    {0x043D, 0.062948f},  // cyrillic small letter en
    {0x0438, 0.061944f},  // cyrillic small letter i
    {0x0432, 0.056613f},  // cyrillic small letter ve
    {0x0442, 0.051680f},  // cyrillic small letter te
    {0x0440, 0.051215f},  // cyrillic small letter er
    {0x0441, 0.050372f},  // cyrillic small letter es
    {0x0435, 0.050235f},  // cyrillic small letter ie
    {0x0456, 0.045996f},  // cyrillic small letter byelorussian-ukrainian i
    {0x043C, 0.041760f},  // cyrillic small letter em
    {0x0443, 0.041367f},  // cyrillic small letter u
    {0x043B, 0.039439f},  // cyrillic small letter el
    {0x043F, 0.032715f},  // cyrillic small letter pe
    {0x043A, 0.032220f},  // cyrillic small letter ka
    {0x0434, 0.024541f},  // cyrillic small letter de
    {0x044C, 0.023165f},  // cyrillic small letter soft sign
    {0x044F, 0.021782f},  // cyrillic small letter ya
    {0x0437, 0.021224f},  // cyrillic small letter ze
    {0x0433, 0.015113f},  // cyrillic small letter ghe
    {0x044E, 0.014750f},  // cyrillic small letter yu
    {0x0431, 0.014726f},  // cyrillic small letter be
    {0x0439, 0.012942f},  // cyrillic small letter short i
    {0x0447, 0.011343f},  // cyrillic small letter che
    {0x0448, 0.010681f},  // cyrillic small letter sha
    {0x0445, 0.009409f},  // cyrillic small letter ha
    {0x0454, 0.006978f},  // cyrillic small letter ukrainian ie
    {0x0436, 0.006357f},  // cyrillic small letter zhe
    {0x0446, 0.005802f},  // cyrillic small letter tse
    {0x0444, 0.003812f},  // cyrillic small letter ef
    {0x0457, 0.003355f},  // cyrillic small letter yi
    {0x0449, 0.001778f},  // cyrillic small letter shcha
};

constexpr LetterShare kBulgarian[] = {
    {0x0430, 0.129216f},  // cyrillic small letter a
    {0x0438, 0.085968f},  // cyrillic small letter i
    {0x043E, 0.080755f},  // cyrillic small letter o
    {0x0435, 0.078757f},  // cyrillic small letter ie
    {0x0442, 0.076393f},  // cyrillic small letter te
    {0x0440, 0.058372f},  // cyrillic small letter er
    {0x043D, 0.057791f},  // cyrillic small letter en
    {0x0432, 0.049200f},  // cyrillic small letter ve
    {0x043B, 0.048121f},  // cyrillic small letter el
    {0x043F, 0.041018f},  // cyrillic small letter pe
    {0x0441, 0.034290f},  // cyrillic small letter es
    {0x044F, 0.033241f},  // cyrillic small letter ya
    {0x0437, 0.031270f},  // cyrillic small letter ze
    {0x043A, 0.026707f},  // cyrillic small letter ka
    {0x0434, 0.022359f},  // cyrillic small letter de
    {0x043C, 0.020811f},  // cyrillic small letter em
    {0x044A, 0.016636f},  // cyrillic small letter hard sign
    {0x0443, 0.016273f},  // cyrillic small letter u
    {0x0449, 0.016069f},  // cyrillic small letter shcha
    {0x0445, 0.013842f},  // cyrillic small letter ha
    {0x0431, 0.012866f},  // cyrillic small letter be
    {0x0447, 0.011320f},  // cyrillic small letter che
    {0x0433, 0.011040f},  // cyrillic small letter ghe
    {0x0448, 0.008041f},  // cyrillic small letter sha
    {0x0436, 0.006184f},  // cyrillic small letter zhe
    {0x0439, 0.005348f},  // cyrillic small letter short i
    {0x0446, 0.004116f},  // cyrillic small letter tse
    {0x0444, 0.002605f},  // cyrillic small letter ef
    {0x044E, 0.001389f},  // cyrillic small letter yu
};

constexpr LetterShare kGreek[] = {
    {0x03B1, 0.104498f},  // greek small letter alpha
    {0x03BF, 0.079704f},  // greek small letter omicron
    {0x03B5, 0.078526f},  // greek small letter epsilon
    {0x03C4, 0.068313f},  // greek small letter tau
    {0x03BD, 0.067852f},  // greek small letter nu
    {0x03B9, 0.063041f},  // greek small letter iota
    {0x03C3, 0.056834f},  // greek small letter sigma
    {0x03C1, 0.049042f},  // greek small letter rho
    {0x03BC, 0.042245f},  // greek small letter mu
    {0x03BA, 0.040051f},  // greek small letter kappa
    {0x03C5, 0.036996f},  // greek small letter upsilon
    {0x03C0, 0.033828f},  // greek small letter pi
    {0x03BB, 0.030764f},  // greek small letter lamda
    {0x03C2, 0.023509f},  // greek small letter final sigma
    {0x03B7, 0.021015f},  // greek small letter eta
    {0x03CC, 0.017298f},  // greek small letter omicron with tonos
    {0x03B3, 0.017150f},  // greek small letter gamma
    {0x03C9, 0.016543f},  // greek small letter omega
    {0x03B4, 0.015797f},  // greek small letter delta
    {0x03AF, 0.015477f},  // greek small letter iota with tonos
    {0x03AD, 0.015054f},  // greek small letter epsilon with tonos
    {0x03B8, 0.014030f},  // greek small letter theta
    {0x03AC, 0.012968f},  // greek small letter alpha with tonos
    {0x03CD, 0.012435f},  // greek small letter upsilon with tonos
    {0x03C6, 0.011558f},  // greek small letter phi
    {0x03C7, 0.010995f},  // greek small letter chi
    {0x03B6, 0.009967f},  // greek small letter zeta
    {0x03CE, 0.008229f},  // greek small letter omega with tonos
    {0x03AE, 0.008049f},  // greek small letter eta with tonos
    {0x03B2, 0.008003f},  // greek small letter beta
    {0x03BE, 0.007423f},  // greek small letter xi
    {0x03C8, 0.002804f},  // greek small letter psi
};

}  // namespace

const LanguageLetters kLanguages[kLanguageCount] = {
    {"en", "English", kEnglish},     {"de", "German", kGerman},         {"fr", "French", kFrench},
    {"es", "Spanish", kSpanish},     {"pt", "Portuguese", kPortuguese}, {"da", "Danish", kDanish},
    {"pl", "Polish", kPolish},       {"cs", "Czech", kCzech},           {"hu", "Hungarian", kHungarian},
    {"tr", "Turkish", kTurkish},     {"ru", "Russian", kRussian},       {"uk", "Ukrainian", kUkrainian},
    {"bg", "Bulgarian", kBulgarian}, {"el", "Greek", kGreek},
};

}  // namespace inspect
