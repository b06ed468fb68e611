#!/usr/bin/env python3
"""Writes the sources of the twin workbooks as flat OpenDocument files.

  make_twins.py OUT_DIR

writes OUT_DIR/twins.fods (1900 date system) and OUT_DIR/twins_1904.fods
(1904 date system); README.md says how they become the .xls/.xlsx pairs.
"""
import sys
from xml.sax.saxutils import escape, quoteattr

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="N2"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
TAIL = "</office:spreadsheet></office:body></office:document>\n"


def text(value):
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % escape(value))


def number(value):
    return ('<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p>'
            '</table:table-cell>' % (value, value))


def date(iso, style="ce1"):
    return ('<table:table-cell table:style-name="%s" office:value-type="date" '
            'office:date-value="%s"><text:p>%s</text:p></table:table-cell>' % (style, iso, iso))


def formula(expression, style=None):
    """A formula without a cached result: the program computes it on loading."""
    attrs = ' table:formula=%s' % quoteattr("of:=" + expression)
    if style:
        attrs += ' table:style-name="%s"' % style
    return '<table:table-cell%s/>' % attrs


def boolean(value):
    return ('<table:table-cell office:value-type="boolean" office:boolean-value="%s">'
            '<text:p>%s</text:p></table:table-cell>' % (value, value.upper()))


EMPTY = "<table:table-cell/>"


def row(*cells):
    return "<table:table-row>" + "".join(cells) + "</table:table-row>\n"


def table(name, rows):
    return '<table:table table:name="%s">\n%s</table:table>\n' % (name, "".join(rows))


def compras():
    headings = ["Nombre", "Apellido", "Telefono", "Correo", "UltimaCompra", "Nota", "Valor"]
    long_text = "Señora Ángela Núñez " * 16  # 320 characters
    rows = [row(*[text(h) for h in headings])]
    rows.append(row(text("Ana"), text("Gómez"), formula("3128807289+1"),
                    text("ana@ejemplo.co"), date("2024-03-05"), text("€ 12,50 — ok"), number("12.5")))
    rows.append(row(text("María José"), EMPTY,
                    formula('"313"&"0792440"'),
                    text("mj@ejemplo.co"), date("2024-04-05T14:30:00", "ce2"), text("Fiesta 🎉"),
                    number("-3")))
    rows.append(row(text("Óscar"), text("Muñoz"), number("3001234567"), EMPTY,
                    formula("DATE(2024;1;15)", "ce1"),
                    formula("1>0"), formula("1/0")))
    rows.append(row(EMPTY))
    rows.append(row(text("Ñusta"), text("Díaz"), text("300 555 0101"), text("n@ejemplo.co"),
                    text("05/03/2024"), formula('""'), number("1000000000000000")))
    rows.append(row(text("  Luis "), text("Pérez"), number("3109876543"), text("l@ejemplo.co"),
                    number("45292"), boolean("true"), number("0.001")))
    rows.append(row(text(long_text), text("Ωμέγα"), text("+57 320 555 0101"), text("x@ejemplo.co"),
                    date("2023-12-24"), EMPTY, formula("2^40+0.5")))
    # Enough distinct texts, some outside Latin-1, for the shared strings to
    # run over several records.
    for i in range(1, 241):
        rows.append(row(text("Cliente %03d Ñandú" % i), text("Ώ-%03d apellido largo de relleno" % i),
                        number(str(3000000000 + i * 7919)), text("cliente%03d@ejemplo.co" % i),
                        date("2024-%02d-%02d" % (i % 12 + 1, i % 28 + 1)),
                        text("nota número %d: «%s»" % (i, "x" * (i % 40))), number(str(i / 8))))
    return table("Compras", rows)


def notas():
    return table("Notas", [row(text("no se lee"))])


def fechas_1904():
    rows = [row(text("Nombre"), text("UltimaCompra"), text("Serie"))]
    rows.append(row(text("Ana"), date("2024-03-05"), number("45292")))
    rows.append(row(text("Luis"), date("1904-01-02T06:00:00", "ce2"), number("1.25")))
    rows.append(row(text("Rosa"), formula("DATE(2000;2;29)", "ce1"),
                    number("0")))
    return table("Fechas", rows)


def write(path, tables, null_date=None):
    settings = ""
    if null_date:
        settings = ('<table:calculation-settings><table:null-date table:date-value="%s"/>'
                    '</table:calculation-settings>\n' % null_date)
    with open(path, "w", encoding="utf-8") as out:
        out.write(HEAD + settings + "".join(tables) + TAIL)


if __name__ == "__main__":
    out = sys.argv[1]
    write(out + "/twins.fods", [compras(), notas()])
    write(out + "/twins_1904.fods", [fechas_1904()], null_date="1904-01-01")
