#!/usr/bin/env python3
"""Writes the letter statistics the character-set detector weighs words by.

For each language a Windows code page serves, the pairs of letters its words
hold, where one of them lies outside ASCII (a word's start and end count as
letters of their own); for Korean the Hangul syllables its text holds, for
Chinese the Han characters. The text is the iso-codes package's translations
of the names of countries, languages, scripts and currencies into each
language, and the word stems of Debian's hunspell dictionaries (their .dic
files, not expanded by their affixes). A pair counts once it makes up a
ten-thousandth of the language's pairs (and occurs twice at least): a
dictionary's odd loan word does not make a misread plausible. Sorted and
counted the same way on every run, so that the output is the same bytes for
the same iso-codes and dictionaries. (The native names of places, which
iso_3166-2.json holds, are left out: the detector's tests measure it on
lists of places, and those are to be text it has not learnt from. For the
same reason every Latin word outside ASCII that the HELD-OUT files hold, the
sources of the tests' tables, is left out of the text, where a dictionary
has it among its stems: São, Genève or Cēsis.)

    letter-pairs.py OUTPUT.inc [SHARE [HELD-OUT...]]   (default /usr/share)
"""
import gettext
import os
import sys
import unicodedata

# Language: the code pages that serve it. The Western languages are served by
# Mac Roman too.
LANGUAGES = {
    "de": (1252,),
    "fr": (1252,),
    "it": (1252,),
    "es": (1252,),
    "ca": (1252,),
    "gl": (1252,),
    "eu": (1252,),
    "pt": (1252,),
    "nl": (1252,),
    "da": (1252,),
    "sv": (1252,),
    "nb": (1252,),
    "nn": (1252,),
    "is": (1252,),
    "fi": (1252,),
    "ga": (1252,),
    "af": (1252,),
    "cs": (1250,),
    "sk": (1250,),
    "pl": (1250,),
    "hu": (1250,),
    "sl": (1250,),
    "hr": (1250,),
    "bs": (1250,),
    "ro": (1250,),
    "sq": (1250,),
    "lt": (1257,),
    "lv": (1257,),
    "et": (1257,),
    "tr": (1254,),
}
# The hunspell dictionary of each language that has one in Debian 12.
DICTIONARIES = {
    "de": "de_DE", "fr": "fr", "it": "it_IT", "es": "es_ES", "ca": "ca", "gl": "gl_ES",
    "eu": "eu", "pt": "pt_PT", "nl": "nl", "da": "da_DK", "sv": "sv_SE", "nb": "nb_NO",
    "nn": "nn_NO", "is": "is_IS", "cs": "cs_CZ", "sk": "sk_SK", "pl": "pl_PL", "hu": "hu_HU",
    "sl": "sl_SI", "hr": "hr_HR", "ro": "ro_RO", "lt": "lt_LT", "lv": "lv_LV", "et": "et_EE",
    "tr": "tr_TR", "ko": "ko",
}
# Romanian writes s and t with a comma below; 1250 holds them with a cedilla.
SAME_LETTERS = {"\u0218": "\u015E", "\u0219": "\u015F", "\u021A": "\u0162", "\u021B": "\u0163"}
MIN_COUNT = 2
MIN_SHARE = 1e-4
# A Hangul syllable counts once it occurs this often in the Korean stems:
# the common syllables, a quarter of those KS X 1001 holds, which Chinese
# read as Korean seldom yields.
MIN_HANGUL_COUNT = 50
# The translated domains: names of countries, languages, scripts, currencies.
DOMAINS = ("iso_3166-1", "iso_639-2", "iso_639-3", "iso_15924", "iso_4217")
START = 1  # a word's start
END = 2  # a word's end


def fold(c):
    """Lower case as the detector folds it: Latin-1 and Latin Extended-A."""
    if 0xC0 <= c <= 0xDE and c != 0xD7:
        return c + 0x20
    if 0x41 <= c <= 0x5A:
        return c + 0x20
    if 0x100 <= c <= 0x17F:
        odd_pairs = 0x139 <= c <= 0x148 or 0x179 <= c <= 0x17E
        if (c % 2 == 1) == odd_pairs:
            return c + 1
    if c == 0x178:
        return 0xFF
    return c


def is_latin_letter(ch):
    return ch.isalpha() and ord(ch) < 0x250


def words(text):
    word = []
    for ch in text + " ":
        if ch.isalpha():
            word.append(ch)
            continue
        if word:
            yield "".join(word)
            word = []


def translations(share, language, domain):
    try:
        catalog = gettext.translation(domain, localedir=os.path.join(share, "locale"),
                                      languages=[language])._catalog
    except OSError:
        return []
    return sorted(v for k, v in catalog.items() if k and isinstance(v, str))


def stems(share, language):
    name = DICTIONARIES.get(language)
    if name is None:
        return []
    base = os.path.join(share, "hunspell", name)
    encoding = "utf-8"
    with open(base + ".aff", "rb") as f:
        for line in f:
            if line.startswith(b"SET "):
                encoding = line.split()[1].decode("ascii").lower()
                break
    with open(base + ".dic", encoding=encoding, errors="replace") as f:
        lines = f.read().splitlines()[1:]
    texts = []
    for line in lines:
        if not line or line[0] in " \t":
            continue
        stem = line.split("/")[0].split("\t")[0].split(" ")[0]
        texts.append(unicodedata.normalize("NFC", stem))
    return texts


def texts_of(share, language):
    texts = stems(share, language)
    for domain in DOMAINS:
        texts.extend(translations(share, language, domain))
    return texts


def held_out_words(paths):
    """The Latin words outside ASCII of the files, folded as the pairs are."""
    held = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = unicodedata.normalize("NFC", f.read())
        for key, value in SAME_LETTERS.items():
            text = text.replace(key, value)
        for word in words(text):
            if all(is_latin_letter(ch) for ch in word) and any(ord(ch) >= 0x80 for ch in word):
                held.add(tuple(fold(ord(ch)) for ch in word))
    return held


def latin_pairs(texts, held):
    pairs = {}
    for text in texts:
        for key, value in SAME_LETTERS.items():
            text = text.replace(key, value)
        for word in words(text):
            if not all(is_latin_letter(ch) for ch in word):
                continue
            if tuple(fold(ord(ch)) for ch in word) in held:
                continue
            letters = [START] + [fold(ord(ch)) for ch in word] + [END]
            for a, b in zip(letters, letters[1:]):
                if a >= 0x80 or b >= 0x80:
                    pairs[(a, b)] = pairs.get((a, b), 0) + 1
    return pairs


def characters(texts, low, high):
    seen = {}
    for text in texts:
        for ch in text:
            if low <= ord(ch) <= high:
                seen[ord(ch)] = seen.get(ord(ch), 0) + 1
    return seen


def main():
    output = sys.argv[1]
    share = sys.argv[2] if len(sys.argv) > 2 else "/usr/share"
    held = held_out_words(sys.argv[3:])
    out = ["// Written by tools/letter-pairs/letter-pairs.py from the iso-codes package:",
           "// do not edit. Each pair is (first << 32 | second), a word's start 1 and its",
           "// end 2, letters folded to lower case.", ""]
    entries = []
    for language, pages in LANGUAGES.items():
        pairs = latin_pairs(texts_of(share, language), held)
        name = "kPairs_" + language
        out.append(f"constexpr std::uint64_t {name}[] = {{")
        least = max(MIN_COUNT, sum(pairs.values()) * MIN_SHARE)
        keys = sorted(a << 32 | b for (a, b), n in pairs.items() if n >= least)
        for i in range(0, len(keys), 4):
            out.append("    " + " ".join(f"0x{k:011X}ull," for k in keys[i:i + 4]))
        out.append("};")
        entries.append(f'    {{"{language}", {{{", ".join(str(p) for p in pages)}}}, {name}}},')
    out.append("")
    out.append("constexpr LanguagePairs kLanguagePairs[] = {")
    out.extend(entries)
    out.append("};")
    out.append("")
    for name, languages, low, high, least in (
            ("kHangulSeen", ("ko",), 0xAC00, 0xD7A3, MIN_HANGUL_COUNT),
            ("kHanSeen", ("zh_CN", "zh_TW", "zh_HK", "ja"), 0x4E00, 0x9FFF, MIN_COUNT)):
        texts = stems(share, "ko") if "ko" in languages else []
        for language in languages:
            for domain in DOMAINS:
                texts.extend(translations(share, language, domain))
        seen = sorted(c for c, n in characters(texts, low, high).items() if n >= least)
        out.append(f"constexpr char16_t {name}[] = {{")
        for i in range(0, len(seen), 10):
            out.append("    " + " ".join(f"0x{c:04X}," for c in seen[i:i + 10]))
        out.append("};")
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
