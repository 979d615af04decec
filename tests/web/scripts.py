"""Key scripts shared by the browser edition's tests."""

# Scrolling with every key the reader knows, then nothing.
SCROLL = """\
80 down Down
+40 up Down
+30 tap PageDown
+80 tap End
+120 tap Home
+100 down Up
+20 up Up
+60 tap PageUp
"""

# Escape right after the intro: the outro, then the end screen.
OUTRO = "80 tap Escape\n"

PROMO_ESCAPE = "400 tap Escape\n"

APPLICANT = ["Quill", "Mira Holt", "03-04-79", "12 Lantern Row", "4471", "Brackwater", "Nowhere",
             "+99-21-5550199", "", "quill@valdoriel.invalid", "P133, 16 MB", "", "", "none"]


def form_script():
    """The whole application form: A, the fourteen answers, no board, no
    role, then Escape from the reader once it is back."""
    lines = []
    time = 70

    def line(event, after):
        nonlocal time
        lines.append(f"{time} {event}")
        time += after

    line("tap A", 10)
    for answer in APPLICANT:
        if answer:
            line('type "' + answer.replace("\\", "\\\\").replace('"', '\\"') + '"', len(answer) + 10)
        line("tap Enter", 10)
    line("tap N", 10)
    line("tap Enter", 10)
    line("tap Escape", 400)
    line("tap Escape", 10)
    return "\n".join(lines) + "\n"
