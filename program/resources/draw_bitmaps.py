#!/usr/bin/env python3
"""Draws the program's bitmaps and icons as XPM files (run once; the output is committed).

Each picture is named after the resource it stands for and drawn at the pixel size the windows
use: answer pictures 15 x 13, expand markers 11 x 11, the focus arrow 12 x 12, the yes/no/unknown
chooser 48 x 15, the differential's option strips 48 x 16, icons 32 x 32, the score history's view switch 16 x 16, the
welcome banner 308 x 27.
"""

PALETTE = {'.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'g': '#808080', 'l': '#C0C0C0',
           'r': '#C00000', 'G': '#008000', 'b': '#0000C0', 'y': '#FFFF80', 'c': '#008080',
           'd': '#404040', 'B': '#000080'}

# A 5 x 7 pixel font for the few letters the pictures need.
FONT = {
 'B': ["11110","10001","10001","11110","10001","10001","11110"],
 'Y': ["10001","10001","01010","00100","00100","00100","00100"],
 'N': ["10001","11001","10101","10011","10001","10001","10001"],
 '?': ["01110","10001","00001","00110","00100","00000","00100"],
 'S': ["01111","10000","10000","01110","00001","00001","11110"],
 'Z': ["11111","00001","00010","00100","01000","10000","11111"],
 'O': ["01110","10001","10001","10001","10001","10001","01110"],
 'R': ["11110","10001","10001","11110","10100","10010","10001"],
 'A': ["01110","10001","10001","11111","10001","10001","10001"],
 'D': ["11110","10001","10001","10001","10001","10001","11110"],
 'W': ["10001","10001","10001","10101","10101","10101","01010"],
 'E': ["11111","10000","10000","11110","10000","10000","11111"],
 'L': ["10000","10000","10000","10000","10000","10000","11111"],
 'C': ["01110","10001","10000","10000","10000","10001","01110"],
 'M': ["10001","11011","10101","10101","10001","10001","10001"],
 'T': ["11111","00100","00100","00100","00100","00100","00100"],
 'X': ["10001","10001","01010","00100","01010","10001","10001"],
 'H': ["10001","10001","10001","11111","10001","10001","10001"],
 'I': ["01110","00100","00100","00100","00100","00100","01110"],
 'U': ["10001","10001","10001","10001","10001","10001","01110"],
 ' ': ["00000"]*7,
}


class Canvas:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for i in range(w):
            self.set(x + i, y, c); self.set(x + i, y + h - 1, c)
        for j in range(h):
            self.set(x, y + j, c); self.set(x + w - 1, y + j, c)

    def fill(self, x, y, w, h, c):
        for j in range(h):
            for i in range(w):
                self.set(x + i, y + j, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for t in range(n + 1):
            self.set(round(x0 + (x1 - x0) * t / n), round(y0 + (y1 - y0) * t / n), c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT[ch]
            for j, row in enumerate(glyph):
                for i, bit in enumerate(row):
                    if bit == '1':
                        self.fill(x + i * scale, y + j * scale, scale, scale, c)
            x += 6 * scale

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row})
        out = ['/* XPM */', 'static const char *%s[] = {' % name.lower(),
               '"%d %d %d 1",' % (self.w, self.h, len(used))]
        out += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
        out += ['"%s",' % ''.join(row) for row in self.px]
        out[-1] = out[-1].rstrip(',')
        out.append('};')
        return '\n'.join(out) + '\n'


pictures = {}


def answer_box(mark, colour, off=False, sim=False):
    c = Canvas(15, 13, 'w')
    c.rect(0, 0, 15, 13, 'g' if off else 'k')
    if off:
        c.fill(1, 1, 13, 11, 'l')
    if mark == 'check':
        c.line(3, 6, 6, 9, colour); c.line(6, 9, 11, 3, colour)
        c.line(3, 7, 6, 10, colour); c.line(6, 10, 11, 4, colour)
    elif mark == 'cross':
        c.line(3, 2, 11, 10, colour); c.line(11, 2, 3, 10, colour)
        c.line(4, 2, 12, 10, colour); c.line(12, 2, 4, 10, colour)
    elif mark == 'query':
        c.text(5, 3, '?', colour)
    elif mark == 'dot':
        c.fill(5, 4, 5, 5, colour)
    if sim:
        c.rect(2, 2, 11, 9, 'c')
    return c


pictures['YES_ANSWER'] = answer_box('check', 'G')
pictures['NO_ANSWER'] = answer_box('cross', 'r')
pictures['UKN_ANSWER'] = answer_box('query', 'b')
pictures['EMPTY_ANSWER'] = answer_box(None, 'k')
pictures['SIM_EMPTY'] = answer_box(None, 'k', sim=True)
pictures['SIM_ANSWER'] = answer_box('dot', 'c', sim=True)
pictures['YES_OFF'] = answer_box('check', 'g', off=True)
pictures['NO_OFF'] = answer_box('cross', 'g', off=True)
pictures['UKN_OFF'] = answer_box('query', 'g', off=True)
pictures['SIM_OFF'] = answer_box('dot', 'g', off=True, sim=True)


def finder(kind):
    c = Canvas(11, 11, 'w')
    c.rect(0, 0, 11, 11, 'g')
    if kind == 'mid':
        c.fill(1, 1, 9, 9, 'l')
    c.line(2, 5, 8, 5, 'k')
    if kind == 'out':
        c.line(5, 2, 5, 8, 'k')
    return c


pictures['FINDER_OUT'] = finder('out')
pictures['FINDER_IN'] = finder('in')
pictures['FINDER_MID'] = finder('mid')

arrow = Canvas(12, 12)
for j in range(6):
    arrow.line(2 + j, 6 - j, 2 + j, 6 + j, 'B')
    arrow.line(2 + j, 5 - j if j else 6, 2 + j, 7 + j if j else 6, 'B')
arrow.fill(2, 5, 9, 3, 'B')
pictures['PICKS_ARROW'] = arrow


def chooser(selected):
    c = Canvas(48, 15, 'l')
    c.rect(0, 0, 48, 15, 'k')
    for i, (letter, colour) in enumerate((('Y', 'G'), ('N', 'r'), ('?', 'b'))):
        x = 1 + i * 16
        if selected == i:
            c.fill(x, 1, 15, 13, 'w')
            c.rect(x, 1, 15, 13, 'k')
        c.text(x + 5, 4, letter, colour if selected in (i, None) else 'd')
        if i:
            c.line(x - 1, 1, x - 1, 13, 'g')
    return c


pictures['YES_SELECTED'] = chooser(0)
pictures['NO_SELECTED'] = chooser(1)
pictures['UKN_SELECTED'] = chooser(2)
pictures['YN_UNSELECTED'] = chooser(None)


def diffopts(active):
    c = Canvas(48, 16, 'l')
    for i in range(3):
        x = i * 16
        c.rect(x, 0, 16, 16, 'k')
        if i == active:
            c.fill(x + 1, 1, 14, 14, 'w')
        if i == 0:      # one list
            for y in (4, 7, 10):
                c.line(x + 3, y, x + 12, y, 'k')
        elif i == 1:    # a tree
            c.line(x + 3, 3, x + 12, 3, 'k'); c.line(x + 6, 7, x + 12, 7, 'k')
            c.line(x + 6, 11, x + 12, 11, 'k'); c.line(x + 4, 4, x + 4, 11, 'g')
        else:           # two lists
            c.line(x + 3, 4, x + 12, 4, 'k'); c.line(x + 3, 6, x + 12, 6, 'k')
            c.line(x + 2, 8, x + 13, 8, 'g')
            c.line(x + 3, 10, x + 12, 10, 'b'); c.line(x + 3, 12, x + 12, 12, 'b')
    return c


pictures['DIFFOPTS1'] = diffopts(0)
pictures['DIFFOPTS2'] = diffopts(1)
pictures['DIFFOPTS3'] = diffopts(2)


def icon(letter, bg, fg):
    c = Canvas(32, 32)
    c.fill(2, 2, 28, 28, bg)
    c.rect(2, 2, 28, 28, 'k')
    c.text(8, 9, letter, fg, scale=3)
    return c


pictures['A_ZORAD'] = icon('Z', 'y', 'B')
pictures['BROWSE'] = icon('B', 'w', 'G')
pictures['HISTORY'] = icon('H', 'w', 'b')
pictures['DEFAULT'] = icon('W', 'l', 'k')
pictures['DDX'] = icon('D', 'w', 'r')

def view_switch(to_graph):
    # The score history's switch: the view a click leads to.
    c = Canvas(16, 16, 'l')
    c.rect(0, 0, 16, 16, 'k')
    c.fill(2, 2, 12, 12, 'w')
    if to_graph:
        c.line(3, 3, 3, 12, 'k'); c.line(3, 12, 12, 12, 'k')
        c.line(4, 9, 7, 5, 'k'); c.line(7, 5, 9, 8, 'k'); c.line(9, 8, 12, 4, 'k')
        c.line(4, 11, 7, 9, 'r'); c.line(7, 9, 9, 10, 'r'); c.line(9, 10, 12, 7, 'r')
    else:
        for y, w in ((4, 9), (6, 7), (8, 9), (10, 8), (12, 5)):
            c.line(3, y, 3 + w, y, 'k')
    return c


pictures['TO_GRAF'] = view_switch(True)
pictures['TO_TEXT'] = view_switch(False)

banner = Canvas(308, 27, 'w')
banner.rect(0, 0, 308, 27, 'B')
banner.text(24, 3, 'WELCOME TO ZORAD', 'B', scale=3)
pictures['WELCOME_TO_ZORAD'] = banner

if __name__ == '__main__':
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    for name, canvas in pictures.items():
        with open(os.path.join(here, 'bitmaps', name + '.xpm'), 'w') as f:
            f.write(canvas.xpm(name))
    with open(os.path.join(here, 'zorad.qrc'), 'w') as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/">\n')
        for name in pictures:
            f.write('  <file alias="%s">bitmaps/%s.xpm</file>\n' % (name, name))
        for topic in ('General', 'Menus', 'Browse', 'Theory'):
            f.write('  <file>help/%s.html</file>\n' % topic)
        f.write('</qresource>\n</RCC>\n')
