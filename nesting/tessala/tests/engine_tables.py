"""What the golden-file scripts of the nesting engine share: the engine's data
folder (the text tables a run reads) and the reader of its message files."""
import os

DATA = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))


def message_texts(path, letter):
    """Entries "<letter><n> text" of a message file, in file order."""
    out = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line.startswith(letter):
                continue
            key, _, text = line.partition(" ")
            if key[len(letter):].isdigit():
                out.append(text)
    return out
